#pragma once
// Draws the journal's lines with the tab stops of a Windows list box (every 32 dialog units of
// the list's font, where Qt would use 80 px) and sizes them to the whole line, so that the list
// scrolls sideways to a line wider than itself.
#include <QStyledItemDelegate>

class JournalDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // 32 dialog units: 8 average characters, the average as Windows takes it from the alphabet.
    static int TabStop(const QFont& font);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
