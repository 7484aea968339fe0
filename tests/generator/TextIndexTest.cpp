#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "generator/SourceRewriter.h"
#include "generator/TextIndex.h"
#include "generator/TextLines.h"
#include "support/TestSupport.h"

namespace {

// What the index must list, found the slow way.
bool LfNeedsRewriteSlow(const std::string& text, size_t at)
{
    return at == 0 || text[at - 1] != '\r' || (at >= 2 && (text[at - 2] == ' ' || text[at - 2] == '\t'));
}

bool LfNeedsRewriteInLfTextSlow(const std::string& text, size_t at)
{
    return at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t');
}

std::string RandomText(std::mt19937& random, size_t length, bool zeros)
{
    static const char alphabet[] = "ab \t\r\n@/defgroup}{ytnmF";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        if (random() % 40 == 0) {
            static const char* const pieces[] = {"typedef enum", "ty        m", "_CreateFile", "_CreateFil"};
            text += pieces[random() % 4];
            continue;
        }
        const size_t pick = random() % (sizeof alphabet - 1 + (zeros ? 1 : 0));
        text.push_back(pick == sizeof alphabet - 1 ? '\0' : alphabet[pick]);
    }
    return text;
}

// The text scanned in pieces of random sizes, as a file comes in.
TextIndex IndexInPieces(const std::string& text, const IndexProbes& probes, std::mt19937& random, size_t maxPiece)
{
    TextIndex index;
    index.probes = probes;
    for (size_t from = 0; from < text.size();) {
        const size_t n = std::min<size_t>(text.size() - from, 1 + random() % maxPiece);
        index.Scan(text.data(), from, n);
        from += n;
    }
    return index;
}

// Probes as a file's rules might set them, the needles the index must then
// answer for, and needles it must leave to the caller.
struct ProbeCase {
    const char* what;
    IndexProbes probes;
    std::vector<const char*> covered;
    std::vector<const char*> uncovered;
};

TEST(TextIndex, ListsWhatTheTextHoldsWhateverThePieces)
{
    const ProbeCase probeCases[] = {
        {"'@', \"typedef enum\" by its 'y' and 'm', \"_CreateFile\" by its \"eF\"",
         IndexProbes().Byte("@", 0).Pair("typedef enum", 1, 11).Pair("_CreateFile", 6, 7),
         {"@defgroup", "/// @}", "@", "e@d", "typedef enum", "_CreateFile", "eF"},
         {"typedef", "_Create"}},
        {"'}', and \"defgroup\" by its 'd' and 'g'",
         IndexProbes().Byte("}", 0).Pair("defgroup", 0, 3),
         {"}", "{}", "@defgroup", "defg"},
         {"typedef enum", "_CreateFile", "@"}},
        // A pair further apart than the scan looks back is not listed.
        {"a pair too far apart", IndexProbes().Pair("@defgroup Function_Point", 0, 20), {},
         {"@defgroup Function_Point"}},
        {"nothing asked for", IndexProbes(), {}, {"@defgroup", "typedef enum", "_CreateFile"}},
    };
    std::mt19937 random(20261216);
    for (int round = 0; round < 400; ++round) {
        const std::string text = RandomText(random, random() % 300, round % 3 == 0);
        SCOPED_TRACE(round);
        std::vector<size_t> lfs;
        std::vector<size_t> lfOnlyLfs;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' && LfNeedsRewriteSlow(text, i))
                lfs.push_back(i);
            if (text[i] == '\n' && LfNeedsRewriteInLfTextSlow(text, i))
                lfOnlyLfs.push_back(i);
        }
        const bool crLf = text.find("\r\n") != std::string::npos;
        const size_t zero = text.find('\0');

        for (const ProbeCase& c : probeCases) {
            SCOPED_TRACE(c.what);
            const TextIndex index = IndexInPieces(text, c.probes, random, round % 2 ? 7 : 100);
            EXPECT_EQ(index.rewriteLfs, lfs);
            EXPECT_EQ(index.holdsCrLf, crLf);
            EXPECT_EQ(index.rewriteLfsLfOnly, crLf ? std::vector<size_t>() : lfOnlyLfs);
            EXPECT_EQ(index.rewriteLfsEnd, text.size());
            EXPECT_EQ(index.rewriteLfsLfOnlyEnd, crLf ? 0 : text.size());
            EXPECT_EQ(index.firstZero, zero == std::string::npos ? SIZE_MAX : zero);

            // The probes' places, found the slow way; a pair by its first byte.
            std::vector<size_t> bytes;
            std::vector<size_t> pairs[IndexProbes::kMaxPairs];
            for (size_t i = 0; i < text.size(); ++i) {
                if (c.probes.listsByte && text[i] == c.probes.byte)
                    bytes.push_back(i);
                for (size_t k = 0; k < c.probes.pairCount; ++k) {
                    const IndexProbes::BytePair& pair = c.probes.pairs[k];
                    if (text[i] == pair.first && i + pair.distance < text.size() &&
                        text[i + pair.distance] == pair.second)
                        pairs[k].push_back(i);
                }
            }
            EXPECT_EQ(index.bytePlaces.at, bytes);
            EXPECT_EQ(index.bytePlaces.end, c.probes.listsByte ? text.size() : 0);
            for (size_t k = 0; k < IndexProbes::kMaxPairs; ++k) {
                EXPECT_EQ(index.pairPlaces[k].at, pairs[k]) << "pair " << k;
                EXPECT_EQ(index.pairPlaces[k].end, k < c.probes.pairCount ? text.size() : 0) << "pair " << k;
            }

            for (const char* needle : c.covered) {
                for (size_t from = 0; from <= text.size(); from += 1 + random() % 9) {
                    bool known = false;
                    const size_t at = index.Find(text, from, needle, &known);
                    ASSERT_TRUE(known) << needle;
                    const size_t expected = text.find(needle, from);
                    EXPECT_EQ(at, expected == std::string::npos ? SIZE_MAX : expected) << needle << " from " << from;
                }
            }
            // Not a needle the index lists: the caller reads the text.
            for (const char* needle : c.uncovered) {
                bool known = true;
                index.Find(text, 0, needle, &known);
                EXPECT_FALSE(known) << needle;
            }
        }
    }
}

TEST(TextIndex, StopsListingAfterTheLimitAndSaysSo)
{
    // LF-only lines: every one is listed until the list is full.
    const std::string lines(TextIndex::kMaxEntries + 5, '\n');
    const std::string text = lines + "x@y\r\n";
    std::mt19937 random(7);
    const TextIndex index = IndexInPieces(text, IndexProbes().Byte("@", 0), random, 4096);
    EXPECT_EQ(index.rewriteLfs.size(), TextIndex::kMaxEntries);
    EXPECT_EQ(index.rewriteLfsEnd, TextIndex::kMaxEntries);
    bool known = false;
    EXPECT_EQ(index.NextRewriteLf(10, 20, &known), 10u);
    EXPECT_TRUE(known);
    EXPECT_EQ(index.NextRewriteLf(TextIndex::kMaxEntries, text.size(), &known), SIZE_MAX);
    EXPECT_FALSE(known);
    // The '@' list is not full and still answers.
    EXPECT_EQ(index.Find(text, 0, "@y", &known), lines.size() + 1);
    EXPECT_TRUE(known);
}

// Every line trimmed on the right and ended with CR LF (with LF in a text
// that holds no CR LF, where a line that trimming would leave ending in CR
// stays as it was): what carrying the whole text over must give, with or
// without the index's help.
std::string CarriedSlowly(const std::string& text)
{
    const std::string lineEnd = text.find("\r\n") == std::string::npos ? "\n" : "\r\n";
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        const bool hasLf = lf != std::string::npos;
        if (!hasLf)
            lf = text.size();
        const std::string_view content = LineContent(text.data() + start, text.data() + lf, hasLf);
        const std::string_view trimmed = TrimRight(content);
        // Trimmed, such a line would end in CR LF in a text that has none: it stays as it was.
        if (lineEnd == "\n" && !trimmed.empty() && trimmed.back() == '\r')
            out += std::string(content) + (hasLf ? "\n" : "");
        else
            out += std::string(trimmed) + lineEnd;
        start = hasLf ? lf + 1 : text.size();
    }
    return out;
}

TEST(TextIndex, CarryingOverGivesTheSameTextAcrossReadPiecesAndAFullList)
{
    ScratchDir dir;
    std::mt19937 random(99);
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"short random text", RandomText(random, 500, false)},
        // Longer than one read piece, so that lines and CR LF pairs straddle them.
        {"random text over several read pieces", RandomText(random, 700 * 1024, false)},
        // More lines to rewrite than the index lists: the rest is read.
        {"more LF-only lines than the list holds",
         std::string(TextIndex::kMaxEntries + 3, '\n') + "a \t\r\nb\r\n  c\n\r\nd"},
        {"clean CR LF lines, one with blanks", "one\r\ntwo\r\nthree \r\nfour\r\n"},
        // No CR LF at all: the LFs stay, blanks before them go.
        {"LF lines, some with blanks, and lone CRs", "one\ntwo \t\n\rthree\r \nfour\r"},
        {"more LF lines with blanks than the list holds",
         [] {
             std::string text;
             for (size_t i = 0; i < TextIndex::kMaxEntries + 3; ++i)
                 text += i % 2 ? "x \n" : "y\t\n";
             return text + "last  ";
         }()},
        {"one CR LF at the very end of LF lines", std::string(100, 'a') + "\n \nb\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileOrDie(dir / "f", c.text);
        SourceRewriter rewriter;
        std::string error;
        ASSERT_EQ(rewriter.Open(dir / "f", &error), 1) << error;
        EXPECT_EQ(rewriter.CarryLines(0, c.text.size()), c.text.size());
        EXPECT_EQ(rewriter.output.ToString(), CarriedSlowly(c.text));
        rewriter.Close();
    }
}

}  // namespace
