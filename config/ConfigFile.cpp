#include "config/ConfigFile.h"

std::string NoConfigFilePlaceText()
{
    return std::string("no place for the configuration file: an installed ravel_tool keeps it in "
                       "$XDG_CONFIG_HOME/") +
           USER_CONFIG_FOLDER + " or $HOME/.config/" + USER_CONFIG_FOLDER +
           ", and neither XDG_CONFIG_HOME nor HOME is set (set HOME, or name a file with --config FILE)";
}
