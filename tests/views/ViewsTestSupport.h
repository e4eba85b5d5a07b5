#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "views/controls/TextMetrics.h"

// Every character 7 pixels wide, every line 13 pixels high.
class TFixedMetrics : public TTextMetrics {
public:
  int TextWidth(const TFontRecord&, const std::string& text) const override {
    int chars = 0;
    for (unsigned char c : text)
      chars += (c & 0xC0) != 0x80;
    return 7 * chars;
  }
  int TextHeight(const TFontRecord&) const override { return 13; }
};

// A folder of its own for a test's files, removed afterwards.
class TTempDir {
public:
  TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vindrel-views-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  std::string File(const std::string& name) const { return (FPath / name).string(); }

private:
  std::filesystem::path FPath;
};
