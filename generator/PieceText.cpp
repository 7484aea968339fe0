#include "generator/PieceText.h"

namespace {

// Stretches shorter than this are copied rather than borrowed.
constexpr size_t kShortestBorrowed = 64;

}  // namespace

std::string_view PieceText::View(const Piece& piece) const
{
    return piece.borrowed ? std::string_view(piece.borrowed, piece.length)
                          : std::string_view(owned_.data() + piece.offset, piece.length);
}

void PieceText::Borrow(std::string_view stretch)
{
    if (stretch.empty())
        return;
    // Right after the stretch borrowed last: the same piece grows.
    if (!pieces_.empty() && pieces_.back().borrowed &&
        pieces_.back().borrowed + pieces_.back().length == stretch.data()) {
        pieces_.back().length += stretch.size();
        size_ += stretch.size();
        return;
    }
    if (stretch.size() < kShortestBorrowed) {
        Append(stretch);
        return;
    }
    size_ += stretch.size();
    pieces_.push_back(Piece{stretch.data(), 0, stretch.size()});
}

void PieceText::Append(std::string_view bytes)
{
    if (bytes.empty())
        return;
    size_ += bytes.size();
    const bool extendsLast = !pieces_.empty() && !pieces_.back().borrowed &&
                             pieces_.back().offset + pieces_.back().length == owned_.size();
    if (extendsLast) {
        pieces_.back().length += bytes.size();
    } else {
        pieces_.push_back(Piece{nullptr, owned_.size(), bytes.size()});
    }
    owned_.append(bytes.data(), bytes.size());
}

void PieceText::MakeOwned()
{
    if (pieces_.size() == 1 && !pieces_.front().borrowed)
        return;
    std::string whole = ToString();
    clear();
    Append(whole);
}

void PieceText::clear()
{
    pieces_.clear();
    owned_.clear();
    size_ = 0;
}

std::string PieceText::ToString() const
{
    std::string text;
    text.reserve(size_);
    for (const Piece& piece : pieces_)
        text.append(View(piece));
    return text;
}

bool operator==(const PieceText& a, std::string_view b)
{
    if (a.size_ != b.size())
        return false;
    size_t offset = 0;
    for (const PieceText::Piece& piece : a.pieces_) {
        // A stretch borrowed from b itself, at its own place, is equal
        // without reading it (the common case: a file compared with its new
        // text, which borrows every unchanged stretch from it).
        const bool samePlace = piece.borrowed == b.data() + offset;
        if (!samePlace && b.compare(offset, piece.length, a.View(piece)) != 0)
            return false;
        offset += piece.length;
    }
    return true;
}
