// The install step of the update script for the tests whose "program" is a
// small shell script: what `quillmark --install-update` runs, without the
// rest of the program.
#include <string>
#include <vector>

#include "update/Install.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--install-update")
        return qm::update::RunInstallCommand(std::vector<std::string>(argv + 2, argv + argc));
    return 2;
}
