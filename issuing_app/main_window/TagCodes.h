#pragma once
// The tag ID and the EPC written into a tag: pure text work, no grid and no
// database, so the runs and the tests share one definition.
#include <QString>

// Header of every EPC and of the TAG IDs reported to the database.
inline const QString gTagHeader = QStringLiteral("05410D");

// The EPC: header + hex of the 6-bit codes of the organisation code's
// characters and the 4-bit codes of the serial's and expand code's digits.
// The digit count is bits / 4 rounded half to even. Throws EConvertError when
// the serial or expand code holds a character that is not a decimal digit.
QString procMake_EPC(const QString& iTagHD, const QString& iOrganCD, const QString& iSeqNo,
                     const QString& iExpandCD);

// How the serial of a tag is settled from the row's TAG ID cell.
struct SerialChoice {
    enum Kind { Kept, RowNumber, Draw };
    Kind kind = Draw;
    QString serial;          // the 12 digits when Kept or RowNumber
    bool clearTagId = false; // the cell holds a test serial that a real tag never keeps
};

// iMode 0 (test): keep the cell's serial, else the row number. iMode 1 (real):
// keep a serial of 100 or more, else draw a new one. Throws EConvertError when
// characters 9 to 20 of a real tag's cell are not a whole number.
SerialChoice chooseSerial(int iMode, int iRow, const QString& tagIdCell, const QString& organCode);

// "%.2d:%.2d:%.2d:%.3d" of the time-of-day part of an elapsed time.
QString GetTime(qint64 elapsedMs);
