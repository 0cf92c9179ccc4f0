local M = {}
function M.setup(opts)
  opts = opts or {}
  for k, v in pairs(opts) do print(k, v) end -- debug
  return #opts
end
return M
