#include "SheetLimits.h"

#include <QFile>
#include <QLocale>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<qint64> gFixedLimit{0};

// "MemAvailable:  123456 kB" of /proc/meminfo, in bytes; 0 when unknown.
qint64 AvailableMemory() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    // The file tells no size, so it is read whole rather than to its end.
    if (meminfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : meminfo.readAll().split('\n')) {
            if (line.startsWith("MemAvailable:")) {
                const QList<QByteArray> parts = line.simplified().split(' ');
                if (parts.size() >= 2)
                    return parts[1].toLongLong() * 1024;
            }
        }
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
}

// What the address-space limit still allows, or -1 without a limit.
qint64 ReservableMemory() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    qint64 used = 0;
    QFile status(QStringLiteral("/proc/self/statm"));
    if (status.open(QIODevice::ReadOnly))
        used = status.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
    return std::max<qint64>(qint64(limit.rlim_cur) - used, 0);
}

QString Grouped(qint64 n) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

} // namespace

qint64 SheetMemoryLimit() {
    if (const qint64 fixed = gFixedLimit.load())
        return fixed;
    // A machine that tells nothing still loads a list of some size.
    constexpr qint64 kFallback = qint64(512) << 20;
    qint64 free = AvailableMemory();
    if (free <= 0)
        free = 2 * kFallback;
    if (const qint64 reservable = ReservableMemory(); reservable >= 0)
        free = std::min(free, reservable);
    // A tag list of a million rows by 15 columns counts less than 1.5 GB
    // here. Far past that, more memory only lets a crafted file take more of
    // a large machine before it is refused.
    constexpr qint64 kCeiling = qint64(4) << 30;
    return std::min(free / 2, kCeiling);
}

void SetSheetMemoryLimit(qint64 bytes) {
    gFixedLimit = std::max<qint64>(bytes, 0);
}

QString ByteSizeText(qint64 bytes) {
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    if (bytes < 1024)
        return QStringLiteral("%1바이트").arg(bytes);
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return c.toString(value, 'f', value < 10 ? 1 : 0) + u' ' + QLatin1String(units[unit]);
}

SheetBudget::SheetBudget(const QString& path, qint64 fileBytes)
    : mPath(path), mFileBytes(fileBytes), mLimit(SheetMemoryLimit()) {}

bool SheetBudget::Fits(const SheetTable& table, qint64 otherBytes) const {
    return table.HeldBytes() + GridCopyBytes(table) + otherBytes <= mLimit;
}

void SheetBudget::RefuseSize(qint64 rows, qint64 cols) const {
    const QString size = QStringLiteral("%1행 × %2열, 파일 크기 %3")
                             .arg(Grouped(rows), Grouped(cols), ByteSizeText(mFileBytes));
    if (cols > kMaxLoadedColumns)
        throw ESpreadsheetError(
            QStringLiteral("시트의 열이 너무 많아 불러올 수 없습니다: %1 (%2). 시트는 %3열까지 불러옵니다.")
                .arg(mPath, size, Grouped(kMaxLoadedColumns)));
    throw ESpreadsheetError(QStringLiteral("시트가 너무 커서 불러올 수 없습니다: %1 (%2). 이 컴퓨터에서 "
                                           "불러올 수 있는 셀 내용은 약 %3까지입니다.")
                                .arg(mPath, size, ByteSizeText(mLimit)));
}

void SheetBudget::RefuseFileSize() const {
    throw ESpreadsheetError(QStringLiteral("파일이 너무 커서 불러올 수 없습니다: %1 (파일 크기 %2). 이 "
                                           "컴퓨터에서 불러올 수 있는 셀 내용은 약 %3까지입니다.")
                                .arg(mPath, ByteSizeText(mFileBytes), ByteSizeText(mLimit)));
}

void SheetBudget::RefuseCellBytes(qint64 bytes) const {
    throw ESpreadsheetError(
        QStringLiteral("시트가 너무 커서 불러올 수 없습니다: %1 (셀 내용 %2 이상, 파일 크기 "
                       "%3). 이 컴퓨터에서 불러올 수 있는 셀 내용은 약 %4까지입니다.")
            .arg(mPath, ByteSizeText(bytes), ByteSizeText(mFileBytes), ByteSizeText(mLimit)));
}

qint64 GridCopyBytes(const SheetTable& table) {
    // A block's allocation and its pointer, the 4-byte end of each column.
    constexpr qint64 kRowOverhead = 32;
    return qint64(table.FilledRowCount()) * (kRowOverhead + 4 * qint64(table.ColCount())) +
           2 * table.CharCount();
}
