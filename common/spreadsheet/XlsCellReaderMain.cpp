// xls_cell_reader < FILE: writes the cells of the first sheet of the .xls
// workbook on its standard input to standard output (XlsCellStream.h). The
// program that runs it opens and checks the file and hands it over open, so
// this program never opens a name of the operator's. libfreexl does the reading,
// in this process of its own, so that a fault the library meets in a damaged
// file ends this process and never the program that asked.
#include "XlsCellStream.h"

#include <freexl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FreexlReason(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return "파일을 찾을 수 없습니다";
    case FREEXL_INSUFFICIENT_MEMORY:
        return "메모리가 부족합니다";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return "엑셀 통합 문서가 아닙니다";
    default:
        return "손상된 통합 문서입니다 (오류 " + std::to_string(code) + ")";
    }
}

int Unreadable(const std::string& reason) {
    std::fputs(reason.c_str(), stderr);
    return xls_cells::kUnreadable;
}

void Put(const void* data, size_t size) {
    std::fwrite(data, 1, size, stdout);
}

// Little-endian whatever the machine.
void Put32(uint32_t v) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    Put(bytes, 4);
}

void PutCell(unsigned int row, unsigned int col, const FreeXL_CellValue& cell) {
    std::fputc(xls_cells::kCell, stdout);
    Put32(row);
    Put32(col);
    switch (cell.type) {
    case FREEXL_CELL_INT:
        std::fputc(xls_cells::kInteger, stdout);
        Put32(static_cast<uint32_t>(cell.value.int_value));
        break;
    case FREEXL_CELL_DOUBLE: {
        std::fputc(xls_cells::kNumber, stdout);
        uint64_t bits;
        std::memcpy(&bits, &cell.value.double_value, 8);
        Put32(static_cast<uint32_t>(bits));
        Put32(static_cast<uint32_t>(bits >> 32));
        break;
    }
    default: {
        const char* text = cell.value.text_value ? cell.value.text_value : "";
        const size_t size = std::strlen(text);
        std::fputc(xls_cells::kText, stdout);
        Put32(static_cast<uint32_t>(size));
        Put(text, size);
        break;
    }
    }
}

bool HoldsValue(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
    case FREEXL_CELL_DOUBLE:
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return true;
    default:
        return false;
    }
}

class Workbook {
public:
    ~Workbook() {
        if (handle)
            freexl_close(handle);
    }
    const void* handle = nullptr;
};

} // namespace

// The library reads by name; this name is the open standard input itself,
// not the name it had when it was opened, and it is read from its start.
constexpr const char* kInputFile = "/proc/self/fd/0";

int main(int argc, char**) {
    struct stat input {};
    if (argc != 1 || ::fstat(STDIN_FILENO, &input) != 0 || !S_ISREG(input.st_mode)) {
        std::fputs("usage: xls_cell_reader < FILE\n", stderr);
        return xls_cells::kUsage;
    }
    static char outBuffer[1 << 16];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);

    Workbook book;
    if (const int rc = freexl_open(kInputFile, &book.handle); rc != FREEXL_OK)
        return Unreadable(FreexlReason(rc));
    unsigned int sheets = 0;
    if (freexl_get_info(book.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return Unreadable("통합 문서에 시트가 없습니다");
    if (freexl_select_active_worksheet(book.handle, 0) != FREEXL_OK)
        return Unreadable("첫 시트를 선택할 수 없습니다");
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(book.handle, &rows, &cols) != FREEXL_OK)
        return Unreadable("시트 크기를 읽을 수 없습니다");

    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned int c = 0; c < cols; ++c) {
            FreeXL_CellValue cell;
            if (const int rc = freexl_get_cell_value(book.handle, r, static_cast<unsigned short>(c), &cell);
                rc != FREEXL_OK)
                return Unreadable(std::to_string(r + 1) + "행 " + std::to_string(c + 1) +
                                  "열의 셀을 읽을 수 없습니다 (오류 " + std::to_string(rc) + ")");
            if (HoldsValue(cell))
                PutCell(r, c, cell);
        }
    }
    std::fputc(xls_cells::kEnd, stdout);
    return std::fflush(stdout) == 0 ? 0 : Unreadable("셀을 넘겨줄 수 없습니다");
}
