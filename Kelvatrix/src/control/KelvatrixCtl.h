// The Kelvatrix control: the printer operations that hosts script through the
// dispatch interface _DKelvatrix, on one print manager, the settings blocks and
// the command lists of the next tag.
#pragma once

#include "OleControl.h"
#include "PrintMgr.h"
#include "SetupInfo.h"
#include "TagCommand.h"
#include "TagTemplates.h"
#include "WriteLog.h"

#include <objsafe.h>

#include <string>

// Dispatch ids of _DKelvatrix.
enum KelvatrixDispId : DISPID {
    kDispOpenPrinter = 1,
    kDispClosePrinter = 2,
    kDispSetupPrinter = 3,
    kDispPrintSetupTag = 4,
    kDispPrintDataTagA = 5,
    kDispPrintDataTagE = 6,
    kDispPrintCommTag = 7,
    kDispCheckPrinter = 8,
    kDispGetPrintConfigInfo = 9,
    kDispAboutBox = DISPID_ABOUTBOX,
};

// Results of PrintSetupTag and CheckPrinter.
enum KelvatrixResult : long {
    kResultBadTagKind = 32,
    kResultNoTagPC = 33,
    kResultNoTagEPC = 34,
    kResultNoTagUser = 35,
    kResultNoPassword = 36,
    kResultBadLockFlag = 37,
    kResultNoReply = 20,
    kResultReady = 255,
};

// The result code of a printer status: ready or busy, one of the error codes,
// or kResultNoReply for a status without a code of its own.
long StatusToResult(int status);

extern const CLSID CLSID_KelvatrixPropPage;

class CKelvatrixCtrl : public COleControl, public IObjectSafety {
public:
    CKelvatrixCtrl();

    // The registry entries of the control class, with its two safety categories.
    static HRESULT UpdateRegistry(bool bRegister);

    // IUnknown, shared with IObjectSafety
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return COleControl::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return COleControl::Release(); }

    // IObjectSafety: safe for untrusted callers and data, for every interface
    // the control has.
    STDMETHODIMP GetInterfaceSafetyOptions(REFIID riid, DWORD* pdwSupportedOptions,
                                           DWORD* pdwEnabledOptions) override;
    STDMETHODIMP SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask,
                                           DWORD dwEnabledOptions) override;

    // The dispatch methods. Texts are zero-terminated bytes of the system code
    // page; null stands for an absent text.
    BOOL OpenPrinter(long nConnKind, const char* szPort, const char* szIP);
    BOOL ClosePrinter(long nConnKind);
    void SetupPrinter(long nConnKind, const char* szPort, const char* szIP);
    long PrintSetupTag(long nTagKind, const char* szTagPC, const char* szTagEPC, const char* szTagUser,
                       const char* szPassWord, long nLockFlag);
    long PrintDataTagA(const char* szMngNo, const char* szPrice, const char* szAtclNm, const char* szDate,
                       const char* szSpecNm, const char* szEtc);
    long PrintDataTagE(const char* szMngNo, const char* szPrice, const char* szAtclNm, const char* szDate,
                       const char* szSpecNm, const char* szNote, const char* szEtc);
    long PrintCommTag(const char* szCommand);
    long CheckPrinter();
    std::string GetPrintConfigInfo() const;
    void AboutBox();

    CPrintMgr m_PrintMgr;
    CSetupInfo m_SetupInfo;
    CTagCommand m_TagCommand;

protected:
    ~CKelvatrixCtrl() override;

    HRESULT InvokeMethod(DISPID dispId, WORD wFlags, DISPPARAMS* pParams, VARIANT* pResult,
                         UINT* puArgErr) override;
    void OnDraw(HDC hdc, const RECT& bounds) override;

private:
    // Builds the whole command text of one tag with the given layout builder,
    // sends it and logs it. The text's length in bytes, or kTextRefused when a
    // text would not fit into its buffer or would break its command's frame
    // (then nothing is sent).
    long PrintTag(int (*makeLayout)(CDataList&, int, const TagFields&), const TagFields& fields,
                  const LogPoint& logPoint);
    // The two bytes of the printer's status as the held connection has them.
    void ReadStatusBytes(char* holder);
};
