/*
 * Paints a push button by hand: the style draws only the bevel, then the icon sits at a fixed left
 * margin with the text left-aligned after it. While the button is down, icon and text move one
 * pixel right and down, and a dotted focus rectangle is drawn whenever the button has focus.
 */
#include "shell/ui/GlyphButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
constexpr int kMargin = 10;
constexpr int kGap = 8;
}  // namespace

TGlyphButton::TGlyphButton(QWidget* parent) : QPushButton(parent) {
  setIconSize(QSize(24, 24));
  setFocusPolicy(Qt::StrongFocus);
}

// With the default 24-pixel icon this is 10 + 24 + 8 = 42.
int TGlyphButton::TextLeft() const { return kMargin + iconSize().width() + kGap; }

void TGlyphButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  // Text and icon are emptied so the bevel draws a bare face; both are painted below at their own
  // places.
  opt.text.clear();
  opt.icon = QIcon();
  p.drawControl(QStyle::CE_PushButtonBevel, opt);

  int shift = isDown() ? 1 : 0;
  QSize is = iconSize();
  if (!icon().isNull()) {
    QPixmap pm = icon().pixmap(is, devicePixelRatio(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
    p.drawPixmap(kMargin + shift, (height() - is.height()) / 2 + shift, pm);
  }
  // The text rectangle stops kMargin short of the right edge.
  QRect tr(TextLeft() + shift, shift, width() - TextLeft() - kMargin, height());
  p.drawItemText(tr, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                 text(), QPalette::ButtonText);

  if (hasFocus()) {
    // Windows' dotted mark inside the face, drawn by hand: the styles
    // have none of that kind.
    QPen pen(palette().color(QPalette::ButtonText), 1, Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(FocusInset, FocusInset, -FocusInset - 1, -FocusInset - 1));
  }
}
