// A text built in pieces: stretches borrowed from another text, which must
// stay in place for as long as this one is used, and bytes of its own. A new
// file text made of long unchanged stretches of the old one then needs no
// second copy of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class PieceText {
public:
    // Adds bytes that stay valid, unchanged, while this text is used (a
    // stretch of the old text). Short stretches are copied, so that a text
    // of many short changed lines does not become a long list of pieces.
    void Borrow(std::string_view stretch);
    // Adds a copy of the bytes.
    void Append(std::string_view bytes);
    // Copies every borrowed stretch in, so that the text no longer depends
    // on anything else.
    void MakeOwned();
    void clear();

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string ToString() const;
    // The pieces in order; valid until the text is next changed.
    size_t PieceCount() const { return pieces_.size(); }
    std::string_view PieceAt(size_t index) const { return View(pieces_[index]); }
    // Room for about this many pieces, so that the list is not copied as it grows.
    void ReservePieces(size_t count) { pieces_.reserve(count); }

    friend bool operator==(const PieceText& a, std::string_view b);
    friend bool operator!=(const PieceText& a, std::string_view b) { return !(a == b); }

private:
    struct Piece {
        const char* borrowed;  // null for bytes of owned_
        size_t offset;         // into owned_ for owned bytes
        size_t length;
    };
    std::string_view View(const Piece& piece) const;

    std::vector<Piece> pieces_;
    std::string owned_;
    size_t size_ = 0;
};
