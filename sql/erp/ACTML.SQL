CREATE TABLE [dbo].[ACTML] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[ML001] [varchar](20) NULL,
	[ML002] [char](8) NULL,
	[ML003] [char](4) NOT NULL,
	[ML004] [char](11) NOT NULL,
	[ML005] [char](4) NOT NULL,
	[ML006] [varchar](20) NULL,
	[ML007] [numeric](3, 0) NULL,
	[ML008] [numeric](20, 6) NULL,
	[ML010] [varchar](6) NULL,
	[ML012] [varchar](4) NULL,
	[ML014] [numeric](20, 6) NULL,
	CONSTRAINT [PK_ACTML] PRIMARY KEY CLUSTERED ([ML003], [ML004], [ML005]) ON [PRIMARY]
) ON [PRIMARY]
GO
