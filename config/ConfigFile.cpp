/*
 * Composes two texts for the user: why there is no place for a configuration file, and why
 * generating for the current series must be refused. An empty refusal means that no left-out IP
 * stands against generating.
 */
#include "config/ConfigFile.h"

#include "config/DriverConfig.h"

namespace {

const char kUserConfigFolder[] = "ravel_tool";

}  // namespace

std::string NoConfigFilePlaceText()
{
    return std::string("no place for the configuration file: an installed ravel_tool keeps it in "
                       "$XDG_CONFIG_HOME/") +
           kUserConfigFolder + " or $HOME/.config/" + kUserConfigFolder +
           ", and neither XDG_CONFIG_HOME nor HOME is set (set HOME, or name a file with --config FILE)";
}

std::string GenerationRefusal(const ConfigLoadReport& report, const DriverConfig& config)
{
    // No current series, so there is nothing to refuse; this also keeps the index within the rows
    // read below.
    if (config.mcuIndex < 0 || config.mcuIndex >= McuRowCount(config))
        return std::string();
    const char* series = config.mcus[config.mcuIndex].series;
    std::string names;
    size_t count = 0;
    for (const ConfigNotHeld& item : report.notHeld) {
        if (!EqualNoCase(item.series, series))
            continue;
        // The comma goes in front from the second name on: two names give "A, B".
        names += (count++ > 0 ? ", " : "") + item.name;
    }
    if (count == 0)
        return std::string();
    return report.file + ": the IP list of series " + series + " holds " + std::to_string(count) +
           (count == 1 ? " IP" : " IPs") + " that ravel_tool cannot hold (" + names +
           "); the generated lists would leave " + (count == 1 ? "it" : "them") +
           " out and number the others differently, so nothing was generated";
}
