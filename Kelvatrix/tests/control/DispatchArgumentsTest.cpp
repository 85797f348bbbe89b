// Every argument of every dispatch method as a caller may pass it, through
// IDispatch::Invoke: every UTF-16 code unit in each text that reaches the
// printer, which must receive whole commands only, and variants that no method
// can read, which must be turned away with their index.
#include "ControlHost.h"
#include "Eventually.h"
#include "PrinterSim.h"
#include "SysLogTail.h"
#include "WinFiles.h"
#include "WriteLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using test::Arg;
using test::ControlHost;

// --- what the printer receives -------------------------------------------------

bool IsLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

bool IsTrailByte(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= 0x81 && byte <= 0xFE);
}

std::string Hex(const std::string& bytes) {
    std::string hex;
    for (const char byte : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X ", static_cast<unsigned char>(byte));
        hex += pair;
    }
    return hex;
}

std::string Fault(const std::string& bytes, size_t at, const char* what) {
    const size_t from = at >= 24 ? at - 24 : 0;
    return std::string(what) + " at byte " + std::to_string(at) + ": " + Hex(bytes.substr(from, at - from)) +
           "[" + Hex(bytes.substr(at, 8)) + "]";
}

// Reads the bytes as the printer does, which takes every byte above 0x80 for
// the lead byte of a two-byte character: each command runs from "{" to "|}",
// and between them stand printable single bytes that frame nothing, code page
// 949 characters, and the two-byte font's codes (0xC9 and the converted byte,
// 0x01 and 0xFF included). The first place where this does not hold, or empty.
std::string FirstFault(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes[at] != '{') {
            return Fault(bytes, at, "no command starts");
        }
        size_t i = at + 1;
        for (;;) {
            if (i + 1 >= bytes.size()) {
                return Fault(bytes, at, "a command does not end");
            }
            const auto byte = static_cast<unsigned char>(bytes[i]);
            const auto next = static_cast<unsigned char>(bytes[i + 1]);
            if (byte == '|' && next == '}') {
                i += 2;
                break;
            }
            if (byte > 0x80) {
                const bool character = IsLeadByte(byte) && IsTrailByte(next);
                const bool fontCode = byte == 0xC9 && (next == 0x01 || next == 0xFF);
                if (!character && !fontCode) {
                    return Fault(bytes, i, "a byte above 0x80 starts no character");
                }
                i += 2;
                continue;
            }
            if (byte < 0x20 || byte >= 0x7F || byte == '{' || byte == '|' || byte == '}') {
                return Fault(bytes, i, "a frame or control byte inside a command");
            }
            ++i;
        }
        at = i;
    }
    return {};
}

// --- every code unit in every text that reaches the printer ---------------------

// A method's text argument that reaches the printer, with the other arguments
// as the table gives them.
struct TextArgument {
    const wchar_t* method;
    std::vector<std::wstring> values; // numbers as decimal text
    size_t index;                     // the argument under test
    bool raw;                         // sent unconverted
    size_t run;                       // code units per text, so that the command text fits
};

std::string Describe(const TextArgument& argument) {
    return ControlHost::Narrow(argument.method) + " argument " + std::to_string(argument.index + 1);
}

class DispatchArgumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(test::PrinterTcpPort(), 0) << "run through tests/with-printer.sh";
        test::RemoveTree("C:\\DODIRO\\SET");
    }
    // Every command text lands in the log: it is not kept for later tests.
    void TearDown() override { DeleteFileA(kSysLogPath); }

    // Calls the method with `text` in its argument. False when the control
    // refused it; when it took it, the bytes that went to the printer are
    // counted, with the tag that carries an RFID setup to the printer.
    bool Send(ControlHost& host, const TextArgument& argument, const std::wstring& text) {
        std::vector<Arg> args;
        for (size_t i = 0; i < argument.values.size(); ++i) {
            args.emplace_back(i == argument.index ? text : argument.values[i]);
        }
        const long result = host.CallLong(argument.method, std::move(args));
        if (result == kTextRefused) {
            return false;
        }
        if (std::wstring(argument.method) == L"PrintSetupTag") {
            m_sent += 5; // the status request
            const long length = host.CallLong(
                L"PrintDataTagA", {Arg(L"A1"), Arg(L"10"), Arg(L"N"), Arg(L"D"), Arg(L"S"), Arg(L"E")});
            EXPECT_GT(length, 0);
            m_sent += static_cast<size_t>(length);
        } else {
            EXPECT_GT(result, 0) << Describe(argument);
            m_sent += static_cast<size_t>(result);
        }
        return true;
    }

    // Sends a run of code units; a run that the control refuses is halved
    // until each refused unit stands alone, and those land in `refused`.
    void Cover(ControlHost& host, const TextArgument& argument, const std::wstring& units,
               std::vector<wchar_t>& refused) {
        if (units.empty() || Send(host, argument, units)) {
            return;
        }
        if (units.size() == 1) {
            refused.push_back(units[0]);
            return;
        }
        const size_t half = units.size() / 2;
        Cover(host, argument, units.substr(0, half), refused);
        Cover(host, argument, units.substr(half), refused);
    }

    static bool OpenThePrinter(ControlHost& host, const std::wstring& port, const std::wstring& address) {
        return host.CallBool(L"OpenPrinter", {Arg(2), Arg(port.c_str()), Arg(address.c_str())});
    }

    // Waits until the printer's record holds `count` bytes; false once it has
    // not grown for ten seconds, however long the printer takes as a whole.
    static bool PrinterReceivesAtLeast(size_t count) {
        size_t last = 0;
        DWORD grew = GetTickCount();
        for (;;) {
            const size_t now = test::PrinterReceived("tcp").size();
            if (now >= count) {
                return true;
            }
            if (now != last) {
                last = now;
                grew = GetTickCount();
            } else if (GetTickCount() - grew > 10000) {
                return false;
            }
            Sleep(100);
        }
    }

    size_t m_sent = 0;
};

TEST_F(DispatchArgumentsTest, EveryCodeUnitInEveryTextReachesThePrinterInsideItsFrameOrIsRefused) {
    const std::wstring port = std::to_wstring(test::PrinterTcpPort());
    const std::string addressText = test::PrinterAddress();
    const std::wstring address(addressText.begin(), addressText.end());
    const std::vector<std::wstring> setup = {L"5", L"3000", L"EPC", L"USER", L"PW", L"1"};
    const std::vector<std::wstring> layoutA = {L"A1", L"10", L"N", L"D", L"S", L"E"};
    const std::vector<std::wstring> layoutE = {L"A1", L"10", L"N", L"D", L"S", L"NOTE", L"E"};
    // The lock flag 1 sends the password too, twice: its runs are shorter.
    const TextArgument arguments[] = {
        {L"PrintSetupTag", setup, 1, true, 1024}, {L"PrintSetupTag", setup, 2, true, 1024},
        {L"PrintSetupTag", setup, 3, true, 1024}, {L"PrintSetupTag", setup, 4, true, 512},
        {L"PrintDataTagA", layoutA, 0, false, 1024}, {L"PrintDataTagA", layoutA, 1, false, 1024},
        {L"PrintDataTagA", layoutA, 2, false, 1024}, {L"PrintDataTagA", layoutA, 3, false, 1024},
        {L"PrintDataTagA", layoutA, 4, false, 1024}, {L"PrintDataTagA", layoutA, 5, false, 1024},
        {L"PrintDataTagE", layoutE, 0, true, 1024},  {L"PrintDataTagE", layoutE, 1, true, 1024},
        {L"PrintDataTagE", layoutE, 2, false, 1024}, {L"PrintDataTagE", layoutE, 3, false, 1024},
        {L"PrintDataTagE", layoutE, 4, false, 1024}, {L"PrintDataTagE", layoutE, 5, false, 1024},
        {L"PrintDataTagE", layoutE, 6, false, 1024},
    };
    // The characters that could frame or end a field stand alone, between
    // letters; every other code unit, surrogates included, goes in runs.
    std::vector<std::wstring> alone;
    std::wstring others;
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
        const auto code = static_cast<wchar_t>(unit);
        if (unit <= 0x20 || (unit >= 0x7B && unit <= 0x7F)) {
            alone.push_back(std::wstring(L"A") + code + L"1");
        } else {
            others.push_back(code);
        }
    }
    // Surrogates in pairs, and alone before and after other characters; a
    // character that the system code page turns into a single byte above 0x80,
    // before what would break the frame if that byte swallowed it.
    alone.insert(alone.end(), {L"\xD83D\xDE00", L"A\xDBFF\xDFFF", L"A\xD800", L"\xDC00" L"A", L"\xDFFF\xD800",
                               L"A\xF8F7", L"A\xF8F7{XS;", L"A\xF8F7\x7F", L"A\xF8F7\r\xF8F7\n"});

    ControlHost host;
    // Time-outs as long as a busy machine may need: the printer's replies and
    // the sends must not run out of time.
    host.Control().m_SetupInfo.m_FormInfo.nTimeOut = 250;
    ASSERT_TRUE(OpenThePrinter(host, port, address));
    for (const TextArgument& argument : arguments) {
        SCOPED_TRACE(Describe(argument));
        std::vector<wchar_t> refused;
        for (const std::wstring& text : alone) {
            if (!Send(host, argument, text)) {
                refused.push_back(text[1]);
            }
        }
        for (size_t from = 0; from < others.size(); from += argument.run) {
            Cover(host, argument, others.substr(from, argument.run), refused);
        }
        // What may be refused: in a converted text, no character of 0x80 or
        // less (those are converted); in one sent unconverted, no printable
        // character that frames nothing. No Korean syllable anywhere.
        for (const wchar_t unit : refused) {
            const bool printable = unit >= 0x20 && unit < 0x7F && unit != '{' && unit != '|' && unit != '}';
            EXPECT_FALSE(argument.raw ? printable : unit <= 0x80) << "refused U+" << std::hex << unsigned(unit);
            EXPECT_FALSE(unit >= 0xAC00 && unit <= 0xD7A3) << "refused U+" << std::hex << unsigned(unit);
        }
    }
    EXPECT_TRUE(host.CallBool(L"ClosePrinter", {Arg(2)}));

    ASSERT_TRUE(PrinterReceivesAtLeast(m_sent))
        << "the printer has " << test::PrinterReceived("tcp").size() << " of " << m_sent << " bytes";
    const std::string received = test::PrinterReceived("tcp");
    EXPECT_EQ(received.size(), m_sent) << "a refused text sends nothing";
    EXPECT_EQ(FirstFault(received), "");
}

// --- variants that no method can read -------------------------------------------

// A variant as a caller may hand it over, with the error that turns it away.
struct BadVariant {
    std::string name;
    VARIANT value;
    HRESULT error;
};

VARIANT Variant(VARTYPE type, void* pointer) {
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = type;
    value.byref = pointer;
    return value;
}

std::vector<BadVariant> BadVariants() {
    // Nothing behind these may be touched: a pointer that is no address.
    void* const nowhere = reinterpret_cast<void*>(static_cast<uintptr_t>(0x10));
    static IUnknown* noObject = nullptr;
    static VARIANT unknownInside = Variant(0x7777, nowhere);
    static VARIANT nullReferenceInside = Variant(VT_BSTR | VT_BYREF, nullptr);
    static VARIANT referenceInside = Variant(VT_VARIANT | VT_BYREF, &unknownInside);

    std::vector<BadVariant> bad;
    const VARTYPE referable[] = {VT_I2,    VT_I4,   VT_R4,   VT_R8,      VT_CY,   VT_DATE, VT_BSTR, VT_DISPATCH,
                                 VT_ERROR, VT_BOOL, VT_VARIANT, VT_UNKNOWN, VT_DECIMAL, VT_I1, VT_UI1, VT_UI2,
                                 VT_UI4,   VT_I8,   VT_UI8,  VT_INT,     VT_UINT, VT_RECORD};
    for (const VARTYPE type : referable) {
        bad.push_back({"null reference of type " + std::to_string(type), Variant(type | VT_BYREF, nullptr),
                       DISP_E_TYPEMISMATCH});
    }
    const VARTYPE unknown[] = {0x7777,       0x000F,        0x0020,        VT_PTR,
                               VT_SAFEARRAY, VT_CARRAY,     VT_USERDEFINED, VT_LPSTR,
                               VT_LPWSTR,    VT_FILETIME,   VT_BLOB,       VT_CLSID,
                               VT_BSTR_BLOB, VT_VECTOR | VT_I4, VT_RESERVED | VT_I4, 0xFFFF,
                               VT_EMPTY | VT_BYREF, VT_NULL | VT_BYREF, VT_VARIANT, 0x7777 | VT_BYREF};
    for (const VARTYPE type : unknown) {
        bad.push_back({"type " + std::to_string(type), Variant(type, nowhere), DISP_E_BADVARTYPE});
    }
    bad.push_back({"array", Variant(VT_ARRAY | VT_I4, nowhere), DISP_E_TYPEMISMATCH});
    bad.push_back({"null array reference", Variant(VT_ARRAY | VT_BSTR | VT_BYREF, nullptr), DISP_E_TYPEMISMATCH});
    bad.push_back({"record", Variant(VT_RECORD, nowhere), DISP_E_TYPEMISMATCH});
    bad.push_back({"null object", Variant(VT_DISPATCH, nullptr), DISP_E_TYPEMISMATCH});
    bad.push_back({"null unknown object", Variant(VT_UNKNOWN, nullptr), DISP_E_TYPEMISMATCH});
    bad.push_back({"reference to a null object", Variant(VT_UNKNOWN | VT_BYREF, &noObject), DISP_E_TYPEMISMATCH});
    bad.push_back({"variant of an unknown type", Variant(VT_VARIANT | VT_BYREF, &unknownInside), DISP_E_BADVARTYPE});
    bad.push_back({"variant holding a null reference", Variant(VT_VARIANT | VT_BYREF, &nullReferenceInside),
                   DISP_E_TYPEMISMATCH});
    bad.push_back({"variant holding a variant reference", Variant(VT_VARIANT | VT_BYREF, &referenceInside),
                   DISP_E_TYPEMISMATCH});
    return bad;
}

TEST_F(DispatchArgumentsTest, AnArgumentThatCannotBeReadIsTurnedAwayWithItsIndex) {
    // Every method with arguments, each with values that do nothing slow.
    struct Method {
        const wchar_t* name;
        std::vector<std::wstring> values; // numbers as decimal text
    } const methods[] = {
        {L"OpenPrinter", {L"4", L"1", L"127.0.0.1"}},
        {L"ClosePrinter", {L"0"}},
        {L"SetupPrinter", {L"0", L"1", L"127.0.0.1"}},
        {L"PrintSetupTag", {L"6", L"3000", L"EPC", L"USER", L"PW", L"0"}},
        {L"PrintDataTagA", {L"A1", L"10", L"N", L"D", L"S", L"E"}},
        {L"PrintDataTagE", {L"A1", L"10", L"N", L"D", L"S", L"NOTE", L"E"}},
        {L"PrintCommTag", {L"{Z0|}"}},
    };
    const std::vector<BadVariant> bad = BadVariants();
    ControlHost host;
    const test::SysLogTail log;
    for (const Method& method : methods) {
        DISPID id = 0;
        LPOLESTR names[] = {const_cast<LPOLESTR>(method.name)};
        ASSERT_EQ(host.Dispatch()->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        const UINT count = static_cast<UINT>(method.values.size());
        for (UINT index = 0; index < count; ++index) {
            for (const BadVariant& form : bad) {
                SCOPED_TRACE(ControlHost::Narrow(method.name) + " argument " + std::to_string(index + 1) + ", " +
                             form.name);
                // The call passes its arguments last to first.
                std::vector<VARIANT> args(count);
                for (UINT i = 0; i < count; ++i) {
                    VARIANT& arg = args[count - 1 - i];
                    if (i == index) {
                        arg = form.value;
                    } else {
                        V_VT(&arg) = VT_BSTR;
                        V_BSTR(&arg) = SysAllocString(method.values[i].c_str());
                    }
                }
                DISPPARAMS params{args.data(), nullptr, count, 0};
                VARIANT result;
                VariantInit(&result);
                UINT argErr = 1000;
                EXPECT_EQ(host.Dispatch()->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr,
                                                  &argErr),
                          form.error);
                EXPECT_EQ(argErr, count - 1 - index) << "the argument's place in the call";
                EXPECT_EQ(V_VT(&result), VT_EMPTY) << "no result";
                for (UINT i = 0; i < count; ++i) {
                    if (i != index) {
                        VariantClear(&args[count - 1 - i]);
                    }
                }
            }
        }
    }
    EXPECT_EQ(log.Text(), "") << "no method ran";
    EXPECT_EQ(host.CallLong(L"PrintSetupTag", {Arg(6), Arg(L""), Arg(L""), Arg(L""), Arg(L""), Arg(0)}), 32)
        << "the control goes on working";
}

} // namespace
