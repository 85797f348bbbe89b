// The tests' host of the control: a new control object reached through its
// dispatch interface, as script hosts call it, with the C++ object beside it.
#pragma once

#include "ClassFactory.h"
#include "Eventually.h"
#include "KelvatrixCtl.h"

#include <gtest/gtest.h>

#include <oleauto.h>

#include <functional>
#include <string>
#include <vector>

namespace test {

// The forms in which hosts pass "no text": a null variant (script hosts), a
// null BSTR (VB's vbNullString, C++ hosts), a reference to a null BSTR.
enum class NoText { Null, NullBstr, NullBstrRef };
inline constexpr NoText kNoTextForms[] = {NoText::Null, NoText::NullBstr, NoText::NullBstrRef};

inline const char* NameOf(NoText form) {
    switch (form) {
    case NoText::Null:
        return "VT_NULL";
    case NoText::NullBstr:
        return "null BSTR";
    case NoText::NullBstrRef:
        return "reference to a null BSTR";
    }
    return "?";
}

// One argument of a dispatch call.
struct Arg {
    Arg(long value) { V_VT(&variant) = VT_I4, V_I4(&variant) = value; }
    Arg(int value) : Arg(static_cast<long>(value)) {}
    // A text as the host passes it, UTF-16.
    Arg(const wchar_t* text) { V_VT(&variant) = VT_BSTR, V_BSTR(&variant) = SysAllocString(text); }
    // The same with every code unit of the string, a zero included.
    explicit Arg(const std::wstring& text) {
        V_VT(&variant) = VT_BSTR;
        V_BSTR(&variant) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    // An absent text.
    Arg(std::nullptr_t) : Arg(NoText::Null) {}
    Arg(NoText form) {
        static BSTR none = nullptr; // what the reference points to
        switch (form) {
        case NoText::Null:
            V_VT(&variant) = VT_NULL;
            break;
        case NoText::NullBstr:
            V_VT(&variant) = VT_BSTR, V_BSTR(&variant) = nullptr;
            break;
        case NoText::NullBstrRef:
            V_VT(&variant) = VT_BSTR | VT_BYREF, V_BSTRREF(&variant) = &none;
            break;
        }
    }
    VARIANT variant;
};

class ControlHost {
public:
    ControlHost() {
        CoInitialize(nullptr);
        CreateComObject<CKelvatrixCtrl>(IID_IDispatch, reinterpret_cast<void**>(&m_dispatch));
        m_control = static_cast<CKelvatrixCtrl*>(m_dispatch);
    }
    ~ControlHost() {
        if (m_dispatch) {
            m_dispatch->Release();
        }
        CoUninitialize();
    }
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;

    IDispatch* Dispatch() const { return m_dispatch; }

    // Lets go of the host's reference, as a host does that is done with the
    // control; the host makes no call after it.
    void LetGo() {
        IDispatch* dispatch = m_dispatch;
        m_dispatch = nullptr;
        m_control = nullptr;
        dispatch->Release();
    }
    CKelvatrixCtrl& Control() const { return *m_control; }

    // Calls a method by its name with the arguments in their declared order;
    // the call's result lands in `result`.
    HRESULT Call(const wchar_t* name, std::vector<Arg> args, VARIANT* result) {
        DISPID id = 0;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        HRESULT hr = m_dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr)) {
            return hr;
        }
        std::vector<VARIANT> reversed;
        for (auto it = args.rbegin(); it != args.rend(); ++it) {
            reversed.push_back(it->variant);
        }
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        UINT argErr = 0;
        hr = m_dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, nullptr,
                                &argErr);
        for (VARIANT& arg : reversed) {
            VariantClear(&arg);
        }
        return hr;
    }

    // A method that returns a number.
    long CallLong(const wchar_t* name, std::vector<Arg> args = {}) {
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(Call(name, std::move(args), &result), S_OK) << "calling " << Narrow(name);
        EXPECT_EQ(V_VT(&result), VT_I4) << Narrow(name);
        return V_I4(&result);
    }

    // A method that returns BOOL.
    bool CallBool(const wchar_t* name, std::vector<Arg> args = {}) {
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(Call(name, std::move(args), &result), S_OK) << "calling " << Narrow(name);
        EXPECT_EQ(V_VT(&result), VT_BOOL) << Narrow(name);
        return V_BOOL(&result) == VARIANT_TRUE;
    }

    static std::string Narrow(const wchar_t* text) {
        std::string narrow;
        for (; *text; ++text) {
            narrow.push_back(static_cast<char>(*text));
        }
        return narrow;
    }

private:
    IDispatch* m_dispatch = nullptr;
    CKelvatrixCtrl* m_control = nullptr;
};

// A host's road for one tag over the connection of kind `connKind` that
// OpenPrinter opened, against a printer that answers the first status request
// "head open" (06) and the next one ready: PrintSetupTag gives 50,
// PrintDataTagA sends the tag, CheckPrinter gives 255, ClosePrinter. By then
// the printer, whose bytes so far `received` gives, has had the status
// request, the tag's whole command text with its RFID write and issue
// command, and the status request again.
inline void IssueOneTag(ControlHost& host, long connKind, const std::function<std::string()>& received) {
    EXPECT_EQ(
        host.CallLong(L"PrintSetupTag", {Arg(5), Arg(L"3000"), Arg(L"EPC"), Arg(L"USER"), Arg(L""), Arg(0)}),
        50);
    const long length =
        host.CallLong(L"PrintDataTagA", {Arg(L"A1"), Arg(L"10"), Arg(L"N"), Arg(L"D"), Arg(L"S"), Arg(L"E")});
    EXPECT_EQ(host.CallLong(L"CheckPrinter"), 255);
    EXPECT_TRUE(host.CallBool(L"ClosePrinter", {Arg(connKind)}));

    ASSERT_GT(length, 0);
    const size_t total = static_cast<size_t>(length) + 10;
    EXPECT_TRUE(Eventually([&] { return received().size() >= total; }));
    const std::string bytes = received();
    ASSERT_GE(bytes.size(), total);
    EXPECT_EQ(bytes.substr(0, 5), "{WS|}");
    const std::string job = bytes.substr(5, static_cast<size_t>(length));
    EXPECT_NE(job.find("{RB02;USER|}"), std::string::npos) << "the RFID setup goes with the print";
    EXPECT_EQ(job.substr(job.size() - 22), "{XS;I,0001,0002C3101|}");
    EXPECT_EQ(bytes.substr(5 + static_cast<size_t>(length)), "{WS|}");
}

} // namespace test
