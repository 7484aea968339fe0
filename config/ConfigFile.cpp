/*
 * Builds the messages that tell the user where the configuration is kept, from the paths and
 * reasons already decided in a ConfigPlace.
 */
#include "config/ConfigFile.h"

std::string NoConfigFilePlaceText()
{
    return std::string("no place for the configuration file: an installed ravel_tool keeps it in "
                       "$XDG_CONFIG_HOME/") +
           USER_CONFIG_FOLDER + " or $HOME/.config/" + USER_CONFIG_FOLDER +
           ", and neither XDG_CONFIG_HOME nor HOME is set (set HOME, or name a file with --config FILE)";
}

std::string ConfigPlaceNote(const ConfigPlace& place)
{
    if (place.beside.empty())
        return std::string();
    // Has to come before the cases below, which take it that the file beside the executable is the
    // one being read; here another file is in use already.
    if (place.file != place.beside)
        return "in place of " + place.beside + ", which cannot be written: " + place.besideProblem;
    if (place.saveFile.empty() || place.saveFile == place.file)
        return "cannot be written: " + place.besideProblem;
    return "cannot be written: " + place.besideProblem + "; a save writes " + place.saveFile + ", made from it";
}

std::string ConfigMovedText(const ConfigPlace& place)
{
    return place.beside + " cannot be written (" + place.besideProblem + "); the configuration is now kept in " +
           place.saveFile;
}
