#pragma once
#include <QString>

// The message box text of every failure to reach the printer (ping, connect,
// port not opened, no connection chosen).
inline QString offlineMessage() {
    return QStringLiteral("프린터가 OFF 상태이거나 프린터에 연결되어 있지 않습니다.");
}
