#pragma once
// Registers every script-visible type of the host (each library registers the ones below it).
namespace Orvane::App {

void RegisterHostTypes();

}  // namespace Orvane::App
