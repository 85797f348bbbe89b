#pragma once
// What the .xls reader program writes to its standard output for the reader
// that started it: for each cell that holds a value, kCell, the cell's row and
// column (4 bytes each, little-endian, from 0), the kind of its value and the
// value; after the last cell kEnd. An integer is 4 bytes, a number the 8
// bytes of a double, a text 4 bytes of length and that many bytes of UTF-8.
namespace xls_cells {

constexpr char kCell = 'C';
constexpr char kEnd = 'E';

constexpr char kInteger = 'i';
constexpr char kNumber = 'd';
constexpr char kText = 't';

// Exit codes: 0 when every cell was written, kUnreadable when the file is no
// readable workbook (the reason on standard error), kUsage without a regular
// file as standard input.
constexpr int kUnreadable = 1;
constexpr int kUsage = 2;

} // namespace xls_cells
