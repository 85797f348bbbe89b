#pragma once
// The look-up of purchase serials from a spreadsheet: the statement that
// finds one serial in the register, and what the look-up reads of a record.
#include <QString>

// The register search's columns and joins with the disposal code added,
// ending in the purchase serial condition up to its value.
extern const QString kSerialLookupHead;

// The key of one spreadsheet cell: its apostrophes removed, then trimmed.
QString SerialLookupKey(const QString& cellText);

// kSerialLookupHead followed by the cell's key as a quoted literal.
QString SerialLookupStatement(const QString& cellText);

// Whether the register could hold the cell's key at all. A NUL inside the key
// cannot be stored there, nor sent in a statement (the driver cuts the text
// at it and the statement breaks), so such a serial is missing without asking.
bool SerialKeyCanExist(const QString& cellText);

// The register's disposal codes that keep a serial out of the grid, and the
// message the operator gets for each; an empty text for any other code.
QString DisposalMessage(const QString& chgCode, const QString& cellText);

// The message for a serial the register does not hold.
QString MissingSerialMessage(const QString& cellText);
