#pragma once

namespace Orvane {

/// Names the parameters of the host's callbacks for the editor stubs (once, with the script
/// types).
void DescribeScriptListeners();

}  // namespace Orvane
