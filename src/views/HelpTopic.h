#pragma once

#include <filesystem>
#include <string>

// The page of a help topic: a compiled help file "Name.chm" is read from its
// HTML pages in the folder "Name" beside it; a topic's page is
// "html/" + the first four letters of the file name in lower case + topic +
// ".htm". Only letters and digits of the topic are taken, so no topic can
// lead outside the help folder. Empty when the topic has none.
std::filesystem::path HelpTopicPage(const std::filesystem::path& helpFile, const std::string& topic);
