// The writing pass that every file's rewrite ends with, the same for drv.c
// and inc/drv.h, and what a file's rewrite gives.
//
// Everything here works in memory: the new text of a file is built whole and
// handed back; replacing the file on disk is the caller's step.
#pragma once

#include <cstddef>
#include <vector>

#include "generator/FileBufferPool.h"
#include "generator/GenerationInput.h"
#include "generator/GenerationWarning.h"
#include "generator/LibraryIps.h"
#include "generator/PieceText.h"
#include "generator/Regions.h"
#include "generator/SourceRewriter.h"

// The writing pass: every line from the start, in order. A line inside a found
// region is dropped; at a region's end line the region's generated lines go
// first, then the line. Regions are looked at in the order given, and a line
// that one region claims is not looked at for the next. Between the regions'
// starts and ends every line shares one fate, so those stretches are carried
// over (or dropped) whole.
void RunRewritePass(SourceRewriter& rewriter, const RegionPlan* regions, size_t count, const GenerationInput& input);

struct RewriteResult {
    PooledText oldText;  // the file as read, left in its pool block
    PieceText newText;   // borrows from oldText
    // A region not found, at the line of the marker it is about; a
    // prototype of a listed IP outside the prototype list, at its line.
    std::vector<GenerationWarning> warnings;
    // Lines inside the found regions that the tool did not write.
    std::vector<ForeignLine> foreignLines;
    // The lines inside the found regions that name an IP, not yet numbered.
    std::vector<LibraryIpLine> libraryLines;
};
