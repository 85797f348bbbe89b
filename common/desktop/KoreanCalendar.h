#pragma once
// The date pickers' drop-down calendar with its header in the Korean order,
// year before month: "1995년 1월". Qt's own calendar puts the month first and
// shows the year as a bare number ("1월 1995"). The year and month stay
// clickable as in Qt's calendar (the year to type one, the month to pick one).
#include <QCalendarWidget>

class TKoreanCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit TKoreanCalendar(QWidget* parent = nullptr);
};
