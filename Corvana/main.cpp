#include "Common/AppStartup.h"
#include "Common/CVAppRuntime.h"
#include "assembly/MeetingAssembly.h"

int main(int argc, char** argv) {
    // Every layer's parts are known to the runtime before the application starts.
    meetingcore::InstallMeetingParts();
    CVAppRuntime runtime;
    return RunCorvana(argc, argv, runtime);
}
