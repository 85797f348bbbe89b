// Self-registration: the registry entries of the module's classes and type
// library, written and removed by the module itself, and the component
// categories through the system's category manager.
#pragma once

#include <windows.h>

#include <string>

// The type library that the module carries as resource 1, registered with the
// module's folder as its help folder.
HRESULT RegisterModuleTypeLib();
HRESULT UnregisterModuleTypeLib(REFGUID libId, WORD major, WORD minor, LCID lcid);

// What the registry says about a control class.
struct ControlRegistration {
    const CLSID* clsid;
    const wchar_t* progId;
    UINT userTypeNameId;
    UINT toolboxBitmapId;
    const wchar_t* threadingModel;
    DWORD miscStatus;
    const GUID* typeLib;
    const wchar_t* typeLibVersion;
};

HRESULT RegisterControlClass(const ControlRegistration& control);
// Removes the class id's entries and, when given, the ProgID's.
HRESULT UnregisterClass(REFCLSID clsid, const wchar_t* progId);

// A class that is no control: its name and the in-process server.
HRESULT RegisterServerClass(REFCLSID clsid, UINT nameId, const wchar_t* threadingModel);

// The component category routines: the category (created when missing, with
// its description of at most 127 characters), and a class in or out of it.
HRESULT RegisterCategory(REFGUID catid, const wchar_t* description);
HRESULT RegisterClassInCategory(REFCLSID clsid, REFGUID catid);
HRESULT UnregisterClassInCategory(REFCLSID clsid, REFGUID catid);
