/* 每月發票: the company's e-invoice range of the current period, three numbers used by the sales slips;
   the store's range of its filing company S001, three numbers used by the cashier bills */
INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008,MB009,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('DEMO','{PERIOD_FIRST}','{PERIOD}','7',1,'AB00000000','AB00000499','AB00000003','示範字軌','DEMO','ADMIN','{TODAY}',1),
       ('S001','{PERIOD_FIRST}','{PERIOD}','7',1,'AC00000000','AC00000499','AC00000002','門市字軌','DEMO','ADMIN','{TODAY}',1)
GO
