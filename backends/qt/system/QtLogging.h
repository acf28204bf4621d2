#pragma once

namespace terrabo {

// Interactive runs: the app's diagnostic lines go through the "terrabo"
// logging category, and every message of the process (Qt's and the web
// engine's included) goes to the system journal through syslog, or to
// standard error with `verbose`. Lines keep their exact text.
void routeLogsToSystem(bool verbose);

// Until the toolkit is up: a display that cannot be opened ends the process
// with one line and status 1 instead of an abort.
void catchStartupFailures();
void endStartup();

} // namespace terrabo
