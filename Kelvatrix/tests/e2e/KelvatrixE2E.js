// A script host drives the registered control against the simulated printer,
// as a host application would: open over TCP/IP, set up the RFID write, print
// both layouts, ask for the status, send a raw command and close.
//
//   cscript //nologo KelvatrixE2E.js <printer address> <printer port>
//
// The script host reports no error on its own, so every check prints its
// outcome and the last line "E2E SCRIPT OK" appears only when all held.
// Non-ASCII text is written as \u escapes: the host reads this file in the
// system code page.
var address = WScript.Arguments(0);
var port = WScript.Arguments(1);
var failed = false;

function check(name, got, want) {
    if (got === want) {
        WScript.Echo("ok " + name + " = " + got);
    } else {
        WScript.Echo("FAIL " + name + ": got " + got + ", want " + want);
        failed = true;
    }
}

var control = new ActiveXObject("KELVATRIX.KelvatrixCtrl.1");
check("GetPrintConfigInfo", control.GetPrintConfigInfo(), "050318000127.0.0.1");
check("PrintSetupTag before OpenPrinter, bad tag kind", control.PrintSetupTag(6, "", "", "", "", 0), 32);
check("OpenPrinter", control.OpenPrinter(2, port, address), true);
check("PrintSetupTag", control.PrintSetupTag(5, "3000", "05410D0123456789ABCDEF0123456789", "USER01", "", 0), 255);
// "노트북" (notebook) as the article name.
WScript.Echo("printA " + control.PrintDataTagA("A1", "1000", "\uB178\uD2B8\uBD81", "2016.03.07", "SIZE", "ETC"));
WScript.Echo("printE " + control.PrintDataTagE("B2", "2500", "\uB178\uD2B8\uBD81", "2016.03.08", "SIZE", "NOTE", "ETC"));
// The simulated printer answers this second status request with 13.
check("CheckPrinter", control.CheckPrinter(), 64);
check("PrintCommTag", control.PrintCommTag("{Z0|}"), 5);
check("PrintCommTag absent", control.PrintCommTag(null), 0);
check("ClosePrinter", control.ClosePrinter(0), true);
if (!failed) {
    WScript.Echo("E2E SCRIPT OK");
}
