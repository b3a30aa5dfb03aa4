CREATE TABLE [dbo].[ACPTC] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TC001] [char](4) NOT NULL,
	[TC002] [char](11) NOT NULL,
	[TC003] [char](8) NULL,
	[TC004] [varchar](10) NULL,
	[TC008] [char](1) NULL DEFAULT ('N'),
	[TC010] [varchar](10) NULL,
	[TC012] [char](1) NULL,
	[TC015] [char](1) NULL DEFAULT ('N'),
	[TC016] [char](8) NULL,
	[TC017] [varchar](10) NULL,
	[TC026] [numeric](20, 6) NULL,
	CONSTRAINT [PK_ACPTC] PRIMARY KEY CLUSTERED ([TC001], [TC002]) ON [PRIMARY]
) ON [PRIMARY]
GO
