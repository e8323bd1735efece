#pragma once

// Where a result stands: kept by each result's model, moved forward only by
// its own save and burn actions.
enum class ResultChoice { open, saved, burned };
