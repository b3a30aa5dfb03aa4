/* 每月發票: the company's e-invoice range of the current period; three numbers used by the sales slips */
INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008,MB009,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('DEMO','{PERIOD_FIRST}','{PERIOD}','7',1,'AB00000000','AB00000499','AB00000003','示範字軌','DEMO','ADMIN','{TODAY}',1)
GO
