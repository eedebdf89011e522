/*
 * Paints and measures one line of a list whose text may hold tabs. paint lets the style draw the
 * item without its text, then draws the text itself with the stops from TabStop; sizeHint measures
 * the same text with the same stops. Both must go on using the same font, tab distance and margin,
 * or the view would scroll by a width that differs from what is painted.
 */
#include "window-qt/journal_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextOption>

namespace {

QStyle* StyleOf(const QStyleOptionViewItem& option) {
    return option.widget != nullptr ? option.widget->style() : QApplication::style();
}

// The gap the style keeps between an item's edge and its text.
int TextMargin(const QStyleOptionViewItem& option) {
    return StyleOf(option)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
}

}  // namespace

int JournalDelegate::TabStop(const QFont& font) {
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Integer arithmetic in two steps, the second rounding to the nearest: a width of 338 for the
    // 52 letters gives 338 / 26 = 13, then (13 + 1) / 2 = 7 pixels, and a tab stop of 32 * 7 / 4 =
    // 56.
    const int average = (alphabet / 26 + 1) / 2;
    return 32 * average / 4;
}

void JournalDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();  // the style draws the background, selection and focus; the text is ours
    QStyle* style = StyleOf(opt);
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const int margin = TextMargin(opt);
    QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    area.adjust(margin, 0, -margin, 0);
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                            : QPalette::Inactive;
    const QPalette::ColorRole role =
        (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
    layout.setWrapMode(QTextOption::NoWrap);
    layout.setTabStopDistance(TabStop(opt.font));
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, role));
    painter->drawText(area, text, layout);
    painter->restore();
}

QSize JournalDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QFontMetrics metrics(opt.font);
    const int width =
        metrics.size(Qt::TextSingleLine | Qt::TextExpandTabs, opt.text, TabStop(opt.font)).width();
    // Adds back the margin that paint takes off at each side, plus one spare pixel. The height
    // stays as the base class computed it.
    size.setWidth(width + 2 * TextMargin(opt) + 1);
    return size;
}
