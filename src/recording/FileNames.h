#pragma once
// File names made from operator or file text (captions, button texts).

#include <string>
#include <string_view>

// One file name without folders: path separators ('/' and '\'), "..", control
// characters and :*?"<>| become '_'; an empty name or "." becomes "_". The
// result can only name a file inside the folder it is joined to.
std::string SanitizeFileName(std::string_view name);
