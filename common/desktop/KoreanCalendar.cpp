#include "KoreanCalendar.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace {

// Draws a tool button's text flush with the button's right edge, where a
// style centres it with room on both sides, so that a text after the button
// reads on with it as one word.
class TextFlushRightStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        if (element != CE_ToolButtonLabel || !button || !widget || button->text.isEmpty() || !button->icon.isNull()) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionToolButton flush(*button);
        const int textWidth = button->fontMetrics.horizontalAdvance(button->text);
        flush.rect = QRect(widget->rect().right() + 1 - textWidth, button->rect.top(), textWidth, button->rect.height());
        QProxyStyle::drawControl(element, &flush, painter, widget);
    }
};

} // namespace

TKoreanCalendar::TKoreanCalendar(QWidget* parent) : QCalendarWidget(parent) {
    // The Korean desktop's date picker has no ISO week numbers beside the days.
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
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
    // Qt gives its buttons on the bar the selection's text colour as they
    // paint; the label takes it from its role.
    yearUnit->setForegroundRole(QPalette::HighlightedText);
    // Close to the year, as one word; apart from the month.
    auto* flush = new TextFlushRightStyle(QStyleFactory::create(year->style()->name()));
    flush->setParent(year);
    year->setStyle(flush);
    yearUnit->setContentsMargins(0, 0, 6, 0);
    row->insertWidget(yearRoom, yearUnit);
    row->insertWidget(yearRoom + 1, month);
}
