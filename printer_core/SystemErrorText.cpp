/*
 * Turns a system error number into a Korean reason text. Related numbers such as ENOSPC and EDQUOT
 * share one text, fdio::kNotRegularFile has its own, and any other number is shown by its value.
 */
#include "SystemErrorText.h"

#include "FdIo.h"

#include <cerrno>

QString systemErrorText(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("디스크가 가득 찼습니다");
    case EFBIG:
        return QStringLiteral("파일이 너무 큽니다");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("파일이나 폴더가 없습니다");
    case EACCES:
    case EPERM:
        return QStringLiteral("접근이 거부되었습니다");
    case EROFS:
        return QStringLiteral("읽기 전용 파일 시스템입니다");
    case EIO:
        return QStringLiteral("입출력 오류입니다");
    case EISDIR:
        return QStringLiteral("같은 이름의 폴더가 있습니다");
    case fdio::kNotRegularFile:
        return QStringLiteral("일반 파일이 아닙니다(파이프나 장치 파일)");
    default:
        return QStringLiteral("시스템 오류입니다(오류 번호 %1)").arg(error);
    }
}
