// A scratch folder standing in for the executable's folder: the
// configuration file of the tests is ravel_tool.ini beside a pretended
// executable there.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "config/ConfigFile.h"
#include "config/ConfigSession.h"
#include "support/TestSupport.h"

class ScratchAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_session.SetFolderWritableCheck([](const std::string&) { return true; });
        std::filesystem::create_directories(m_dir / "app");
    }
    void TearDown() override {}

    ScratchDir m_dir;
    const std::string m_path = m_dir / "app/ravel_tool.ini";
    // The configuration session of a tool at <scratch>/app/ravel_tool.
    ConfigSession m_session{m_dir / "app/ravel_tool"};
};
