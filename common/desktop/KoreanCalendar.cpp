#include "KoreanCalendar.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

TKoreanCalendar::TKoreanCalendar(QWidget* parent) : QCalendarWidget(parent) {
    // Qt names the parts of the calendar's navigation bar; without them (a
    // Qt of another make) the header stays as Qt draws it.
    auto* bar = findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    auto* month = findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    auto* year = findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
    auto* row = bar ? qobject_cast<QBoxLayout*>(bar->layout()) : nullptr;
    if (!row || !month || !year || row->indexOf(month) < 0 || row->indexOf(year) < 0)
        return;
    // The year takes the month's place; the room Qt keeps beside the year
    // while it is typed stays right of it, so the header does not jump.
    const int monthAt = row->indexOf(month);
    row->removeWidget(year);
    row->insertWidget(monthAt, year);
    row->removeWidget(month);
    const int yearRoom = row->indexOf(year) + 2;
    // "년" beside the year; Qt sets the year's own text at every page.
    auto* yearUnit = new QLabel(QStringLiteral("년"), bar);
    yearUnit->setObjectName(QStringLiteral("yearUnit"));
    yearUnit->setFont(year->font());
    yearUnit->setForegroundRole(year->foregroundRole());
    // Close to the year, as one word; apart from the month.
    year->setStyleSheet(QStringLiteral("QToolButton { padding-right: 0px; margin-right: 0px; }"));
    yearUnit->setContentsMargins(0, 0, 6, 0);
    row->insertWidget(yearRoom, yearUnit);
    row->insertWidget(yearRoom + 1, month);
}
