// The locating passes written the plain way, one copied line at a time
// through LineReader::ReadLine, exactly as the rules read. The library's own
// passes jump between candidate lines; the rewrite target checks that both
// always find the same regions.
#pragma once

#include "generator/Regions.h"
#include "generator/SourceRewriter.h"

SourceRegion ReferenceFindCreateFileTableRegion(SourceRewriter& rewriter);
SourceRegion ReferenceFindIpEnumRegion(SourceRewriter& rewriter);
SourceRegion ReferenceFindPrototypeRegion(SourceRewriter& rewriter, const SourceRegion* fence);
