// The control's small text routines.
#pragma once

// 1 for an absent text or one whose first byte is the terminator, else 0.
int IsEmptyStr(const char* text);

// Texts are bytes of code page 949, where a double-byte character is a lead
// byte of 0x81 to 0xFE followed by a trail byte ("A" to "Z", "a" to "z", 0x81 to
// 0xFE). A printer reading such text takes any byte above 0x80 for a lead byte,
// so a byte above 0x80 that starts no double-byte character would swallow the
// byte after it, perhaps the frame of its command.

// Whether the two bytes form one double-byte character of code page 949.
bool IsDoubleByteChar(unsigned char lead, unsigned char trail);

// 1 when a text may go to the printer unconverted inside a command: it holds
// no frame character ("{", "|", "}"), no control character (below 0x20, and
// DEL) and no byte above 0x7F outside a double-byte character, so it can
// neither end its command nor start another; also 1 for an absent text. Else 0.
int IsFrameSafeStr(const char* text);

// Converts a field text to the printer's two-byte font codes: each byte of
// 0x80 or less becomes 0xC9 and (byte + 0x81) modulo 256; a double-byte
// character is copied as it is. DEL (0x7F), whose code would be 0xC9 0x00,
// ends the text: the converted text is zero-terminated. No terminator is
// written: the caller clears the buffer. Gives the text's length in bytes;
// kTextRefused (nothing written) for a text with a byte above 0x80 that starts
// no double-byte character (a lone lead byte at the end included), or when the
// converted bytes and a terminator would not fit into `capacity`; 0 and
// nothing written for an absent text or buffer.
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
