module Greeting
  def self.hello(name = "world")
    puts "Hello, #{name}!" if name
  end
end
[1, 2, 3].each { |n| Greeting.hello(n.to_s) }
