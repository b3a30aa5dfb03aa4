CREATE TABLE [dbo].[BCSTA] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TA001] [char](11) NOT NULL,
	[TA002] [char](4) NOT NULL,
	[TA003] [char](4) NOT NULL,
	[TA004] [char](8) NULL,
	[TA006] [char](8) NULL,
	[TA012] [char](1) NULL,
	[TA014] [char](1) NULL DEFAULT ('N'),
	[TA015] [varchar](10) NULL,
	[TA016] [char](8) NULL,
	CONSTRAINT [PK_BCSTA] PRIMARY KEY CLUSTERED ([TA001], [TA002], [TA003]) ON [PRIMARY]
) ON [PRIMARY]
GO
