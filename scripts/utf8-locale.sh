# Sourced by the scripts that run wine, xdotool or the test suites: a UTF-8
# locale for what they start, whatever the caller has (or has not) set.
# Under the C locale wine cannot turn names outside ASCII into Linux file
# names, and window titles outside ASCII do not reach the X server as UTF-8;
# under another language numbers and sort order would differ from what the
# scripts read back. C.UTF-8 comes with Debian's C library. Only the script's
# own process and its children see this, never the caller's shell.
LC_ALL=C.UTF-8
export LC_ALL
unset LANGUAGE
