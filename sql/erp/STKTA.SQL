CREATE TABLE [dbo].[STKTA] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TA001] [char](4) NOT NULL,
	[TA002] [char](11) NOT NULL,
	[TA006] [char](1) NULL DEFAULT ('N'),
	CONSTRAINT [PK_STKTA] PRIMARY KEY CLUSTERED ([TA001], [TA002]) ON [PRIMARY]
) ON [PRIMARY]
GO
