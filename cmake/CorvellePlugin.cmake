# The plug-in deliverables. Filled in with the processor.
