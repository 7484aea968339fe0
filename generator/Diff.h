// Unified diffs of a file's old and new text, as `generate --diff` prints them
// and the window's confirmation shows them.
#pragma once

#include <string>
#include <string_view>

// Empty when the two texts are equal. Headers name the file as "a/<path>" and
// "b/<path>"; hunks carry three lines of context. Lines are compared with
// their line ends set aside: the hunks show the changes of text only, and
// lines whose line end alone changed are counted on one line before the
// headers, "line ends: <n> lines LF -> CR LF" (then there may be no hunk).
// A last line that gains or loses its newline is a change of that line, shown
// as `diff -u` shows it, with "\ No newline at end of file".
std::string UnifiedDiff(const std::string& path, std::string_view oldText, std::string_view newText);

struct GenerationPlan;
// The diffs of both files of a plan, each named from the library's folder
// (a/drv.c, a/inc/drv.h); empty when neither changes.
std::string PlanDiff(const GenerationPlan& plan);
