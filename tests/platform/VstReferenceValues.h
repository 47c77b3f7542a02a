#pragma once

#include <map>
#include <string>

/** Each shared constant's value, as our interface headers define it. */
std::map<std::string, long> ourVstConstantValues();

/** The same constants' values from the independent reference header. */
std::map<std::string, long> referenceVstConstantValues();
