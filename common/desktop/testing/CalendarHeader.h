#pragma once
// A calendar's header as the operator reads it: the texts of its navigation
// bar from left to right, a number and its unit ("1995" "년") together, the
// parts apart ("1995년 1월").
#include <QCalendarWidget>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace rfid::testing {

inline QString calendarHeader(const QCalendarWidget& calendar) {
    const auto* bar = calendar.findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    if (!bar)
        return {};
    QList<QWidget*> shown;
    for (QWidget* part : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (part->isVisibleTo(bar) && (qobject_cast<QToolButton*>(part) || qobject_cast<QLabel*>(part)))
            shown << part;
    std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    QString header;
    for (QWidget* part : shown) {
        const auto* label = qobject_cast<QLabel*>(part);
        const QString text = label ? label->text() : static_cast<QToolButton*>(part)->text();
        if (text.isEmpty())
            continue; // the arrows to the months before and after
        const bool unit = !text.front().isDigit() && label;
        if (!header.isEmpty() && !unit)
            header += u' ';
        header += text;
    }
    return header;
}

} // namespace rfid::testing
