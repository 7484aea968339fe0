// Path texts: pure text work, the same code on every host. A path is UTF-8;
// what makes a root, which characters separate and whether letter case
// matters follow the host the program was built for.
#pragma once

#include <string>
#include <string_view>

// The host's path separator ('/' on POSIX, '\\' on Windows).
char PathSeparator();
// True for a character that separates path components on the host: '/' on
// POSIX, both '/' and '\\' on Windows.
bool IsPathSeparator(char c);

// True where two file names differing only in letter case name two files.
bool HostPathsCaseSensitive();

// True when two path components name the same entry on the host.
bool SameComponent(std::string_view a, std::string_view b);

// A path that does not depend on the working folder: "/..." on POSIX; a
// drive root ("C:\"), a UNC root ("\\server\share\") or "\\?\..." on
// Windows.
bool IsAbsolutePath(std::string_view path);

// Turns every character the host takes as a separator into its own one:
// on Windows '/' becomes '\\'; on POSIX, where a backslash is a letter of
// names, the text stays as it is.
std::string ToHostSeparators(std::string_view path);

// Collapses repeated separators and resolves "." and ".." steps. ".." above
// the root of an absolute path stays at the root; leading ".." steps of a
// relative path are kept. A trailing separator survives when the last step is
// a name. Separators come out as the host's.
std::string NormalizePath(std::string_view path);

// `more` resolved against `base`: an absolute `more` stands for itself, a
// relative one is appended to `base`. The result is normalised.
std::string CombinePath(std::string_view base, std::string_view more);

// The path without its last component and without the separator before it.
// The root stays the root; a bare name gives an empty text.
std::string RemoveLastComponent(std::string_view path);

// The last component of a path without its extension ("/a/b.c.exe" -> "b.c").
std::string FileNameWithoutExtension(std::string_view path);

// The last component of a path ("/a/b.txt" -> "b.txt").
std::string FileNameOf(std::string_view path);

// True when the last component of the path has an extension: a dot that is
// neither its first character nor its last.
bool HasExtension(std::string_view path);

// True when the text ends in a separator.
bool EndsWithSeparator(std::string_view path);

// The relative path from one folder to another, both absolute: "." for the
// same folder, "./sub/dir" below it, "../x" beside it (with the host's
// separator). Empty when the two share no root (or either is not absolute).
std::string RelativePath(std::string_view fromFolder, std::string_view toFolder);
