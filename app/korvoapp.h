#pragma once

// Creates the application, shows the main frame and runs the event loop; answers the exit code.
int korvoRun(int argc, char** argv);
