#pragma once
// Fills the printed data of one tag from the texts of its grid row.
#include "UPrtFormat.h"

#include <QString>

// The grid texts one tag is printed from (columns 3, 4, 5, 6, 8 and 10).
struct TagRowTexts {
    QString purcSeqNo; // purchase serial
    QString catNo;     // classification and size numbers, joined by "-"
    QString catName;   // article name
    QString sizName;   // size name
    QString chgAmt;    // acquisition amount
    QString purcYmd;   // purchase date
};

// Who the tag belongs to and how it is written.
struct TagIdentity {
    QString organCode;
    QString organName;
    QString expandCode; // "01" LOCK, "00" UNLOCK
    QString serial;     // 12 digits
    bool locked = true; // LOCK/UNLOCK choice at the moment of the call
};

// Tag forms the layouts exist for.
constexpr int TAG_FORM_LABEL = 0;
constexpr int TAG_FORM_HANG_TAG = 1;
bool isKnownTagForm(int tagForm);

// The record of one tag. tagForm must be a known form. Throws EConvertError
// when the amount is empty or not a number.
RLabelInfo makeLabelInfo(const TagRowTexts& row, const TagIdentity& who, int tagForm);

// "20150312" and "2015-03-12" both give "2015-03-12"; an empty date "--".
QString formatPurchaseDate(const QString& cell);
// The amount cell again with digit grouping: "1234567" and "1,234,567" give
// "1,234,567". Throws EConvertError when it is empty or not a number.
QString regroupAmount(const QString& cell);
