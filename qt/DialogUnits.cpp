/*
 * Converts dialog units to pixels from a font's metrics, and picks that font from those installed.
 * DialogFont comes first; DialogUnits measures its result once, and X, Y and Rect scale by the
 * stored bases, so a later font change needs a new DialogUnits.
 */
#include "qt/DialogUnits.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

namespace {

// Rounded a * b / c, as the platform's dialog-unit conversion rounds.
int MulDiv(int a, int b, int c)
{
    // Widened to 64 bits so the product cannot overflow. Halves round away from zero: 10 * 7 / 4
    // is 17.5 and gives (70 + 2) / 4 = 18, and -10 gives -18.
    const long long product = static_cast<long long>(a) * b;
    return static_cast<int>(product >= 0 ? (product + c / 2) / c : (product - c / 2) / c);
}

}  // namespace

QFont DialogFont(const QString& family, int pointSize)
{
    // "@" names the vertical-writing face of a font; the glyphs are the same.
    QString wanted = family.startsWith(QLatin1Char('@')) ? family.mid(1) : family;
    const QStringList families = QFontDatabase::families();
    QString chosen;
    if (families.contains(wanted, Qt::CaseInsensitive)) {
        chosen = wanted;
    } else {
        static const char* const cjkFamilies[] = {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC",
                                                  "Source Han Sans SC", "Droid Sans Fallback"};
        for (const char* candidate : cjkFamilies) {
            if (families.contains(QString::fromLatin1(candidate), Qt::CaseInsensitive)) {
                chosen = QString::fromLatin1(candidate);
                break;
            }
        }
    }
    QFont font = chosen.isEmpty() ? QApplication::font() : QFont(chosen);
    font.setPointSize(pointSize);
    return font;
}

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    // The platform's average: the width of the 52 Latin letters, halved and rounded.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Adding 1 before halving rounds up: 338 / 26 = 13, the width of two average letters, gives 7,
    // not 6.
    avgCharWidth = (letters / 26 + 1) / 2;
    fontHeight = metrics.height();
    // A base of 0 would collapse each converted size to nothing.
    if (avgCharWidth < 1)
        avgCharWidth = 1;
    if (fontHeight < 1)
        fontHeight = 1;
}

int DialogUnits::X(int units) const
{
    return MulDiv(units, avgCharWidth, 4);
}

int DialogUnits::Y(int units) const
{
    return MulDiv(units, fontHeight, 8);
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const
{
    return QRect(X(x), Y(y), X(width), Y(height));
}
