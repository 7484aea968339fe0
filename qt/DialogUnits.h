// Dialog templates are laid out in dialog units; this turns them into pixels
// from the dialog font, so a window keeps its template's proportions whatever
// font the host has.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <Qt>

// A dialog of fixed size with a title bar, a system menu and a close box.
constexpr Qt::WindowFlags FIXED_DIALOG_FLAGS =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// The template's font when the host has it, otherwise one with Chinese glyphs
// (the dialogs show Chinese texts), otherwise the application's font; always
// at the template's point size.
QFont DialogFont(const QString& family, int pointSize);

struct DialogUnits {
    int avgCharWidth = 0;  // horizontal base: 4 dialog units
    int fontHeight = 0;    // vertical base: 8 dialog units

    explicit DialogUnits(const QFont& font);
    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;
};
