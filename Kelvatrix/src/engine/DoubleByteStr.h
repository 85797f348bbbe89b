// The control's small text routines.
#pragma once

// 1 for an absent text or one whose first byte is the terminator, else 0.
int IsEmptyStr(const char* text);

// 1 when a text may go to the printer unconverted inside a command: it holds
// no frame character ("{", "|", "}") and no control character (below 0x20, and
// DEL), so it can neither end its command nor start another; also 1 for an
// absent text. Else 0.
int IsFrameSafeStr(const char* text);

// Converts a field text to the printer's two-byte font codes: each byte of
// 0x80 or less becomes 0xC9 and (byte + 0x81) modulo 256; a byte above 0x80
// starts a double-byte character, which is copied as it is. DEL (0x7F), whose
// code would be 0xC9 0x00, ends the text: the converted text is zero-terminated,
// and a lead byte whose second byte is the terminator must never reach the
// printer. For the same reason a lead byte with no second byte before the
// terminator is dropped, so that it cannot swallow the byte that follows the
// field. No terminator is written: the caller clears the buffer. Gives the
// text's length in bytes; kTextRefused (nothing written) when the converted
// bytes and a terminator would not fit into `capacity`; 0 and nothing written
// for an absent text or buffer.
int ToDoubleByteStr(const char* text, char* out, int capacity);

// The decimal number at the start of a text, as the host's and the dialog's
// number texts are read: leading blanks and a sign are taken, anything from the
// first other character on is ignored; 0 for an absent text or one without
// digits, and a number too large for an int is held at the int's limit.
int LeadingNumber(const char* text);

// The value of the decimal digits at the very start of a text, as a host's
// port text is read: 0 for an absent text or one that does not begin with a
// digit (a blank or a sign included); a number too large for an int is held at
// the int's limit.
int LeadingDigits(const char* text);
